// Built into every program of the sanitizer build: the runtime reads these options before
// ASAN_OPTIONS, which can still override them.
//
// intercept_tls_get_addr=0: the runtime's record of dynamic thread-local blocks (those of a
// library loaded with dlopen, such as Mesa's swrast_dri.so) guesses the block's bounds from a
// header that glibc no longer writes whenever the block happens to start 16 bytes past a page
// boundary. The bounds it then reads from the allocator's chunk header are garbage, and the
// leak check at exit crashes scanning them ("Tracer caught signal 11"). Where the block lands
// depends on the allocations made before it (llvmpipe starts worker threads by the CPU count,
// the command line and environment are copied), so the crash came and went with the machine
// and the checkout's path. glibc allocates these blocks with malloc, so the leak check still
// reaches everything they hold through the thread's own block table; the record adds nothing
// else for the address sanitizer. tests/sanitizer/DynamicTlsCheck.cpp shows the fault and
// that leaks are still found.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
