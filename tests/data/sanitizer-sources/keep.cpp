// Defines one global int with external linkage, zero at program start.
int keep_unused;
