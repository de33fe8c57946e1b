// Entry of Velmora.dll: a plain shared library that sets up nothing at load and tears
// nothing down at unload. Every call builds what it needs and releases it before it returns.
extern "C" int __stdcall DllMain(void* instance, unsigned long reason, void* reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return 1;
}
