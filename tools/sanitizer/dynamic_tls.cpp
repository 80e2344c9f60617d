// Linked into every program of the sanitizer build, and only there.
//
// The sanitizer watches __tls_get_addr to learn where each thread's dynamic TLS blocks are, so
// that the leak check can scan them. When a block starts 16 bytes past a page boundary, it takes
// the 16 bytes before the block for a header giving its bounds; this glibc takes the blocks from
// malloc and writes no such header. A block of the GL driver sometimes lands there, and the leak
// check then scans a made-up range and dies ("Tracer caught signal 11") after a test that passed.
// Without the interception the blocks are what they are, heap chunks reached from the thread's
// DTV, and the leak check still follows every pointer in them.

extern "C" const char *__asan_default_options();

extern "C" const char *__asan_default_options() {
  return "intercept_tls_get_addr=0";
}
