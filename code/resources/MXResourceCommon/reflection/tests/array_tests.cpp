// The reflected array: element lifetimes through growth, type-erased resizing and copying.
#include "Reflection/MXArray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace
{
// Counts live elements; its text is long enough to live on the heap, so a lost element leaks.
struct tTracked
{
    // Every constructor, copy and move included, adds one and the destructor takes one away. A
    // moved-from element therefore still counts until it is destroyed, so an array that moves
    // elements to new storage without destroying the old ones leaves the count too high.
    tTracked() : m_strText("default element text that does not fit inline") { ++s_iLive; }
    explicit tTracked(const std::string& text) : m_strText(text) { ++s_iLive; }
    tTracked(const tTracked& other) : m_strText(other.m_strText) { ++s_iLive; }
    tTracked(tTracked&& other) noexcept : m_strText(std::move(other.m_strText)) { ++s_iLive; }
    // Assignment leaves the count alone because it neither starts nor ends a lifetime.
    tTracked& operator=(const tTracked&) = default;
    tTracked& operator=(tTracked&&) = default;
    ~tTracked() { --s_iLive; }
    bool operator==(const tTracked& other) const { return m_strText == other.m_strText; }
    std::string m_strText;
    // Shared by the tests in this file, which compare it with exact numbers, so each test has to
    // bring it back to zero.
    static inline int s_iLive = 0;
};

struct tNotCopyable
{
    tNotCopyable() = default;
    tNotCopyable(const tNotCopyable&) = delete;
    tNotCopyable(tNotCopyable&&) = default;
    tNotCopyable& operator=(const tNotCopyable&) = delete;
    tNotCopyable& operator=(tNotCopyable&&) = default;
};
} // namespace

TEST(ReflectedArray, ElementsSurviveGrowthAndAreDestroyedExactlyOnce)
{
    {
        // The inner scope destroys the arrays before the final count is checked.
        MXArray<tTracked> array;
        for (int i = 0; i < 100; ++i)
            array.emplace_back("element " + std::to_string(i) + " with enough text to allocate");
        // An element of the array itself, pushed while the storage must grow.
        while (array.size() < array.capacity())
            array.push_back(array.back());
        // Size equals capacity here, so this call must grow while its argument refers to the old
        // storage. The array has to copy the element before releasing that storage, or the text
        // checked next would be lost.
        array.push_back(array[0]);
        EXPECT_EQ(array.back().m_strText, "element 0 with enough text to allocate");
        // Compared with the size, not a fixed number, because the filling loop adds as many
        // elements as the spare capacity allows.
        EXPECT_EQ(tTracked::s_iLive, static_cast<int>(array.size()));

        // The range is half open: elements 1 and 2 go, and element 3 moves down to index 1.
        array.erase(array.begin() + 1, array.begin() + 3);
        EXPECT_EQ(array[1].m_strText, "element 3 with enough text to allocate");
        array.insert(array.begin(), tTracked("front"));
        EXPECT_EQ(array.front().m_strText, "front");
        array.pop_back();
        EXPECT_EQ(tTracked::s_iLive, static_cast<int>(array.size()));

        MXArray<tTracked> moved(std::move(array));
        EXPECT_TRUE(array.empty());
        MXArray<tTracked> copied = moved;
        EXPECT_EQ(copied, moved);
    }
    EXPECT_EQ(tTracked::s_iLive, 0);
}

TEST(ReflectedArray, TypeErasedResizeAndAssignReuseExistingElements)
{
    {
        MXArray<tTracked> target;
        MXArrayBase& erased = target;
        erased.ResizeElements(3);
        EXPECT_EQ(erased.GetCount(), 3u);
        // Counts the elements in use, not the capacity: three elements give three times the
        // element size.
        EXPECT_EQ(erased.GetByteSize(), 3 * sizeof(tTracked));
        EXPECT_EQ(tTracked::s_iLive, 3);

        MXArray<tTracked> source{tTracked("a"), tTracked("b")};
        erased.AssignElements(source);
        EXPECT_THAT(target, testing::ElementsAre(tTracked("a"), tTracked("b")));
        // Assigning two elements shrank the target from three; these four make it grow again.
        source = {tTracked("x"), tTracked("y"), tTracked("z"), tTracked("w")};
        erased.AssignElements(source);
        EXPECT_EQ(target, source);
        erased.ResizeElements(1);
        erased.ClearElements();
        EXPECT_TRUE(erased.IsEmpty());
        // The target is empty, so the four live elements are those of the source.
        EXPECT_EQ(tTracked::s_iLive, 4);

        MXArray<float> numbers;
        static_cast<MXArrayBase&>(numbers).ResizeElements(4);
        EXPECT_THAT(numbers, testing::ElementsAre(0.0f, 0.0f, 0.0f, 0.0f));

        // Plain values copied in as bytes replace the elements: fewer, more than the capacity, none.
        const float values[] = {1.5f, -2.0f, 3.25f, 4.0f, 5.0f, 6.5f, 7.0f, 8.0f, 9.0f};
        // The count is in elements, not bytes. Zero must leave an empty array, which is what the
        // matcher expects for a length of zero.
        for (std::size_t count : {std::size_t(2), std::size_t(9), std::size_t(0)})
        {
            static_cast<MXArrayBase&>(numbers).AssignElementBytes(values, count);
            EXPECT_THAT(numbers, testing::ElementsAreArray(values, count)) << count;
        }
    }
    EXPECT_EQ(tTracked::s_iLive, 0);
}

TEST(ReflectedArrayDeathTest, CopiesBetweenDifferentElementsOrOfUncopyableElementsStop)
{
    // The statement runs in a child process. Death tests match only standard error, so dup2 sends
    // standard output there too. The size in the message is that of the source's double, not of
    // the target's float.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXArray<float> floats;
            MXArray<double> doubles{1.0};
            static_cast<MXArrayBase&>(floats).AssignElements(doubles);
        },
        testing::ExitedWithCode(255), testing::HasSubstr("Tried to copy an array of 8-byte elements"));
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXArray<tNotCopyable> a;
            MXArray<tNotCopyable> b;
            b.emplace_back();
            static_cast<MXArrayBase&>(a).AssignElements(b);
        },
        testing::ExitedWithCode(255),
        testing::HasSubstr("Tried to copy an array whose elements cannot be copied"));
}
