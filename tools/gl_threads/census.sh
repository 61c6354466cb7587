#!/usr/bin/env bash
# Which threads call each GL and EGL entry point while a command runs: a preloaded library wraps
# every entry point the client takes from eglGetProcAddress, and the EGL calls it makes by name.
#   tools/gl_threads/census.sh OUTDIR COMMAND [ARGS...]
# Writes OUTDIR/gl_threads.PID.txt for each process: per entry point its calls, the calls made by
# a thread that did not hold the context (the last one made current), and the threads (kernel id
# and name). A call by a thread that does not hold the context, a refused eglMakeCurrent or two
# threads inside EGL at once is written with its stack (FOREIGN, "failed", egl-overlap lines).
# GL_THREADS_STACKS=glDrawElements,eglMakeCurrent adds the stack of each thread's first call of
# those. x86-64 only; a diagnostic for the test runs, never linked into the client.
set -euo pipefail
out=${1:?usage: census.sh OUTDIR COMMAND [ARGS...]}
shift
[ $# -gt 0 ] || { echo "census.sh: no command" >&2; exit 2; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One trampoline per slot: keeps the argument registers, notes the call, jumps to the driver.
{
  echo '.text'
  for ((i = 0; i < 1024; ++i)); do
    cat <<EOF
.globl census_stub_$i
.type census_stub_$i,@function
census_stub_$i:
  .cfi_startproc
  push %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp,-16
  mov %rsp,%rbp
  .cfi_def_cfa_register %rbp
  push %rdi; push %rsi; push %rdx; push %rcx; push %r8; push %r9; push %rax
  sub \$136,%rsp
  movdqu %xmm0,0(%rsp); movdqu %xmm1,16(%rsp); movdqu %xmm2,32(%rsp); movdqu %xmm3,48(%rsp)
  movdqu %xmm4,64(%rsp); movdqu %xmm5,80(%rsp); movdqu %xmm6,96(%rsp); movdqu %xmm7,112(%rsp)
  mov \$$i,%edi
  call census_note@PLT
  movdqu 0(%rsp),%xmm0; movdqu 16(%rsp),%xmm1; movdqu 32(%rsp),%xmm2; movdqu 48(%rsp),%xmm3
  movdqu 64(%rsp),%xmm4; movdqu 80(%rsp),%xmm5; movdqu 96(%rsp),%xmm6; movdqu 112(%rsp),%xmm7
  add \$136,%rsp
  pop %rax; pop %r9; pop %r8; pop %rcx; pop %rdx; pop %rsi; pop %rdi
  pop %rbp
  .cfi_def_cfa %rsp,8
  mov census_real@GOTPCREL(%rip),%r11
  jmp *$((8 * i))(%r11)
  .cfi_endproc
EOF
  done
  echo '.section .data.rel.ro,"aw"'
  echo '.globl census_stubs'
  echo 'census_stubs:'
  for ((i = 0; i < 1024; ++i)); do echo "  .quad census_stub_$i"; done
  echo '.section .note.GNU-stack,"",@progbits'
} > "$work/stubs.S"

cat > "$work/census.c" <<'EOF'
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#define SLOTS 1024
#define THREADS 16
void* census_real[SLOTS];
extern void* census_stubs[SLOTS];
static const char* names[SLOTS];
static atomic_int slotCount;
static pthread_mutex_t slotLock = PTHREAD_MUTEX_INITIALIZER;
static atomic_long tids[SLOTS][THREADS];
static char threadNames[SLOTS][THREADS][16];
static atomic_long calls[SLOTS], foreign[SLOTS];
static atomic_long holder;
static atomic_int stacks;
static atomic_int inEgl;
static atomic_long inEglTid;
static FILE* out;
static __thread long ownTid __attribute__((tls_model("initial-exec")));

static long Tid(void)
{
    if (!ownTid)
        ownTid = syscall(SYS_gettid);
    return ownTid;
}

static void Stack(const char* what, int slot)
{
    if (!out)
        return;
    char name[16] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    fprintf(out, "%s %s on %ld (%s), holder %ld\n", what, names[slot] ? names[slot] : "?", Tid(), name,
            atomic_load(&holder));
    void* frames[40];
    const int n = backtrace(frames, 40);
    fflush(out);
    backtrace_symbols_fd(frames, n, fileno(out));
}

static void Note(int slot)
{
    const long me = Tid();
    atomic_fetch_add(&calls[slot], 1);
    for (int k = 0; k < THREADS; ++k) {
        long seen = atomic_load(&tids[slot][k]);
        if (seen == me)
            return;
        if (seen == 0 && atomic_compare_exchange_strong(&tids[slot][k], &seen, me)) {
            pthread_getname_np(pthread_self(), threadNames[slot][k], 16);
            const char* wanted = getenv("GL_THREADS_STACKS");
            if (wanted && names[slot] && strstr(wanted, names[slot]))
                Stack("FIRST", slot);
            return;
        }
        if (seen == me)
            return;
    }
}

void census_note(int slot)
{
    Note(slot);
    // EGL's own extensions (display queries, fences) are no context's.
    if (strncmp(names[slot], "gl", 2) == 0 && atomic_load(&holder) != Tid()) {
        atomic_fetch_add(&foreign[slot], 1);
        if (atomic_fetch_add(&stacks, 1) < 20)
            Stack("FOREIGN", slot);
    }
}

static int Slot(const char* name, void* real)
{
    pthread_mutex_lock(&slotLock);
    const int n = atomic_load(&slotCount);
    for (int i = 0; i < n; ++i)
        if (strcmp(names[i], name) == 0) {
            if (real)
                census_real[i] = real;
            pthread_mutex_unlock(&slotLock);
            return i;
        }
    int slot = -1;
    if (n < SLOTS) {
        names[n] = strdup(name);
        census_real[n] = real;
        atomic_store(&slotCount, n + 1);
        slot = n;
    }
    pthread_mutex_unlock(&slotLock);
    return slot;
}

#define REAL(fn) static __typeof__(&fn) real; if (!real) real = (__typeof__(&fn))dlsym(RTLD_NEXT, #fn)
#define ENTER(fn) static int slot = -1; if (slot < 0) slot = Slot(#fn, NULL); if (slot >= 0) Note(slot); \
    if (atomic_fetch_add(&inEgl, 1) > 0 && atomic_load(&inEglTid) != Tid() && slot >= 0) Stack("egl-overlap", slot); \
    atomic_store(&inEglTid, Tid())
#define LEAVE() atomic_fetch_sub(&inEgl, 1)

__eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* name)
{
    REAL(eglGetProcAddress);
    __eglMustCastToProperFunctionPointerType p = real(name);
    if (!p || !name)
        return p;
    const int slot = Slot(name, (void*)p);
    return slot < 0 ? p : (__eglMustCastToProperFunctionPointerType)census_stubs[slot];
}

EGLBoolean eglMakeCurrent(EGLDisplay d, EGLSurface draw, EGLSurface read, EGLContext c)
{
    REAL(eglMakeCurrent);
    ENTER(eglMakeCurrent);
    const EGLBoolean ok = real(d, draw, read, c);
    if (ok && c != EGL_NO_CONTEXT) {
        atomic_store(&holder, Tid());
    } else if (ok) {
        long me = Tid();
        atomic_compare_exchange_strong(&holder, &me, 0);
    } else if (out) {
        fprintf(out, "eglMakeCurrent(%p) failed on %ld, holder %ld\n", c, Tid(), atomic_load(&holder));
    }
    LEAVE();
    return ok;
}

#define WRAP(ret, fn, params, args) \
    ret fn params { REAL(fn); ENTER(fn); ret r = real args; LEAVE(); return r; }
WRAP(EGLContext, eglCreateContext, (EGLDisplay d, EGLConfig c, EGLContext s, const EGLint* a), (d, c, s, a))
WRAP(EGLBoolean, eglDestroyContext, (EGLDisplay d, EGLContext c), (d, c))
WRAP(EGLSurface, eglCreatePbufferSurface, (EGLDisplay d, EGLConfig c, const EGLint* a), (d, c, a))
WRAP(EGLBoolean, eglDestroySurface, (EGLDisplay d, EGLSurface s), (d, s))
WRAP(EGLBoolean, eglBindAPI, (EGLenum a), (a))
WRAP(EGLint, eglGetError, (void), ())
WRAP(const char*, eglQueryString, (EGLDisplay d, EGLint n), (d, n))
WRAP(EGLBoolean, eglChooseConfig, (EGLDisplay d, const EGLint* a, EGLConfig* c, EGLint s, EGLint* n), (d, a, c, s, n))
WRAP(EGLBoolean, eglInitialize, (EGLDisplay d, EGLint* a, EGLint* b), (d, a, b))
WRAP(EGLBoolean, eglSwapBuffers, (EGLDisplay d, EGLSurface s), (d, s))

__attribute__((constructor)) static void Start(void)
{
    const char* dir = getenv("GL_THREADS_DIR");
    if (!dir)
        return;
    char path[512];
    snprintf(path, sizeof path, "%s/gl_threads.%d.txt", dir, getpid());
    out = fopen(path, "w");
    if (out)
        setvbuf(out, NULL, _IOLBF, 0);
}

__attribute__((destructor)) static void Finish(void)
{
    if (!out)
        return;
    const int n = atomic_load(&slotCount);
    for (int i = 0; i < n; ++i) {
        if (!atomic_load(&calls[i]))
            continue;
        fprintf(out, "%-36s calls %9ld foreign %6ld threads:", names[i], atomic_load(&calls[i]), atomic_load(&foreign[i]));
        for (int k = 0; k < THREADS; ++k)
            if (atomic_load(&tids[i][k]))
                fprintf(out, " %ld(%s)", atomic_load(&tids[i][k]), threadNames[i][k]);
        fprintf(out, "\n");
    }
    fclose(out);
}
EOF

cc -O1 -g -shared -fPIC -o "$work/gl_threads.so" "$work/census.c" "$work/stubs.S" -ldl -lpthread
status=0
GL_THREADS_DIR=$(cd "$out" && pwd) LD_PRELOAD="$work/gl_threads.so${LD_PRELOAD:+:$LD_PRELOAD}" "$@" || status=$?
echo "census.sh: $(ls "$out" | wc -l) process(es) recorded in $out; foreign calls, refused or overlapping EGL calls:"
grep -l 'FOREIGN\|failed on\|egl-overlap' "$out"/gl_threads.*.txt 2>/dev/null || echo "  none"
exit "$status"
