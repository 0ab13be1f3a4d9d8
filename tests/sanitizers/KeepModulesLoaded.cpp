// Preloaded into the sanitized test runs (scripts/run-sanitized-tests.sh): unloading a shared
// module does nothing, so that a leak inside a module that its user unloads before exit (a
// scanner driver, after sane_exit()) is still reported with the module's name, which its
// suppression can match.

extern "C" int dlclose(void *)
{
    return 0;
}
