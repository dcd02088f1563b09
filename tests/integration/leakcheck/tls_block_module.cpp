// A module with a thread-local block of its own, loaded by the leak-check probe: glibc allocates such a
// block on the heap the first time a thread touches it.
extern "C"
{
    thread_local char g_acProbeBlock[24];

    void* MXTouchThreadLocalBlock()
    {
        return g_acProbeBlock;
    }
}
