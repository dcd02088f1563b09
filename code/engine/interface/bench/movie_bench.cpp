// Ten movies with full input every frame (mouse move, a key down and up, advance with capture) and about
// 30 invokes a frame, against the floor of calling the same script functions directly in raw Duktape
// heaps. Report the ratio of the medians.
#include "Movie/MXMovie.h"

#include <benchmark/benchmark.h>
#include <duktape.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kBenchMovies = 10;
constexpr int kBenchInvokesPerMovie = 3;

const char* const kBenchScript = R"(
var count = 0;
function SetValue(v) { count += v; }
function onKeyDown(code) { count += code; }
function onEnterFrame() { count += 1; }
)";

std::string BenchMovieText()
{
    std::string text = R"(<movie width="1280" height="720" framerate="60"><clip name="panel" frames="60">)";
    for (int i = 0; i < 12; ++i)
        text += "<image name=\"i" + std::to_string(i) + "\" x=\"" + std::to_string(i * 10) +
                "\" width=\"8\" height=\"8\"/><text name=\"t" + std::to_string(i) + "\">label</text>";
    text += R"(<key frame="1" x="0"/><key frame="60" x="100"/></clip><script><![CDATA[)";
    text += kBenchScript;
    text += "_root.onEnterFrame = onEnterFrame;\n]]></script></movie>";
    return text;
}

void BM_MoviesWithFullInput(benchmark::State& state)
{
    MXMovieEnvironment environment;
    const std::string text = BenchMovieText();
    auto definition = MXMovieDefinition::Load("bench.gfx", std::vector<uint8_t>(text.begin(), text.end()), environment);
    std::vector<std::unique_ptr<MXMovie>> movies;
    for (int i = 0; i < kBenchMovies; ++i)
    {
        movies.push_back(definition->CreateInstance(environment));
        movies.back()->SetViewport(1280, 720);
    }
    const MXMovieValue argument = MXMovieValue::Int(1);
    for (auto _ : state)
    {
        for (auto& movie : movies)
        {
            movie->HandleMouseMove(100.0f, 100.0f);
            movie->HandleKey(40, true);
            movie->HandleKey(40, false);
            for (int k = 0; k < kBenchInvokesPerMovie; ++k)
                movie->Invoke("_root", "SetValue", &argument, 1);
            movie->Advance(1.0f / 60.0f, 0, true);
        }
    }
}
BENCHMARK(BM_MoviesWithFullInput)->Unit(benchmark::kMicrosecond);

void BenchCall(duk_context* ctx, const char* name, int argument)
{
    duk_get_global_string(ctx, name);
    duk_push_int(ctx, argument);
    duk_pcall(ctx, 1);
    duk_pop(ctx);
}

// The same script calls a frame, straight into Duktape: no display list, events or capture.
void BM_FloorDirectDuktapeCalls(benchmark::State& state)
{
    std::vector<duk_context*> heaps;
    for (int i = 0; i < kBenchMovies; ++i)
    {
        duk_context* ctx = duk_create_heap_default();
        duk_peval_string_noresult(ctx, kBenchScript);
        heaps.push_back(ctx);
    }
    for (auto _ : state)
    {
        for (duk_context* ctx : heaps)
        {
            BenchCall(ctx, "onKeyDown", 40);
            BenchCall(ctx, "onKeyDown", 40);
            for (int k = 0; k < kBenchInvokesPerMovie; ++k)
                BenchCall(ctx, "SetValue", 1);
            BenchCall(ctx, "onEnterFrame", 0);
        }
    }
    for (duk_context* ctx : heaps)
        duk_destroy_heap(ctx);
}
BENCHMARK(BM_FloorDirectDuktapeCalls)->Unit(benchmark::kMicrosecond);
} // namespace
