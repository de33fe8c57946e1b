/* Preloaded into a program (LD_PRELOAD) to look at every block it gives back through free:
   counts the blocks that still hold the text VELMORA_SCAN_MARKER, and when the program
   exits writes the number of blocks seen and of those holding it into the file
   VELMORA_SCAN_REPORT. What is released after the program's exit handlers (the C library's
   own stream buffers) is not looked at. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void (*real_free)(void*);
static const char* marker;
static size_t marker_length;
static int scanning;
static long seen;
static long holding;

static void report(void) {
    scanning = 0;
    const char* path = getenv("VELMORA_SCAN_REPORT");
    if (path == NULL)
        return;
    FILE* out = fopen(path, "w");
    if (out != NULL) {
        fprintf(out, "%ld %ld\n", seen, holding);
        fclose(out);
    }
}

__attribute__((constructor)) static void start(void) {
    real_free = (void (*)(void*))dlsym(RTLD_NEXT, "free");
    marker = getenv("VELMORA_SCAN_MARKER");
    marker_length = marker != NULL ? strlen(marker) : 0;
    if (marker_length > 0 && atexit(report) == 0)
        scanning = 1;
}

__attribute__((visibility("default"))) void free(void* p) {
    if (real_free == NULL)
        return; /* a block of dlsym's own, before the start: kept */
    if (p != NULL && scanning) {
        const size_t size = malloc_usable_size(p);
        const unsigned char* b = (const unsigned char*)p;
        ++seen;
        if (size >= marker_length && memmem(b, size, marker, marker_length) != NULL)
            ++holding;
    }
    real_free(p);
}
