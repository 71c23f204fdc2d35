// Allocation-failure tests ask for sizes no allocator can give; under
// AddressSanitizer such a request must fail with null (as the C runtime does)
// instead of aborting the test program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
