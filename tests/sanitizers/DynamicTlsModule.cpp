// A module with thread-local storage of its own, loaded with dlopen() by the dynamic TLS test
// (DynamicTlsAtExit.cpp): the C library then gives each thread that reaches this storage a block
// of its own, taken with malloc().

thread_local long t_Block[4];

extern "C" void *DynamicTlsBlock()
{
    return t_Block;
}
