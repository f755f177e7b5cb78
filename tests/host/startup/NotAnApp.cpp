// A shared library that is no App: it lacks the entry point.
extern "C" __attribute__((visibility("default"))) int pelzu_not_an_app()
{
    return 0;
}
