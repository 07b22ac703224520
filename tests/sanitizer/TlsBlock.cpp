// A library with 32 bytes of thread-local data (as much as Mesa's swrast_dri.so has): loaded
// with dlopen, each thread's block is allocated with malloc at its first access.
extern "C" {
static __thread void* slot[4];
void** tlsSlot() { return slot; }
}
