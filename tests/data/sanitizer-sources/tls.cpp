// Defines one ordinary global int, zero-initialized and shared by all threads.
int tls_unused;
