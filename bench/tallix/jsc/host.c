// Runs one script in JavaScriptCore, the engine of the web view, without a page: the formula
// benchmark's measures timed and profiled in the same engine as the benchmark page, with
// JSC's own options (JSC_* in the environment: tiers, the sampling profiler, GC logs).
// The script gets print(text), now() in milliseconds, gc(), args (the command's arguments),
// profileStart() and profileStop(path): JSC's sampling profiler, its stacks saved as JSON.
#include <JavaScriptCore/JavaScript.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

// The caller frees the result. The maximum size counts the terminating NUL and the worst case of
// UTF-8 growth, so the copy is not cut short.
static char *text_of(JSContextRef ctx, JSValueRef value) {
  JSStringRef s = JSValueToStringCopy(ctx, value, NULL);
  size_t size = JSStringGetMaximumUTF8CStringSize(s);
  char *out = malloc(size);
  JSStringGetUTF8CString(s, out, size);
  JSStringRelease(s);
  return out;
}

static JSValueRef print(JSContextRef ctx, JSObjectRef fn, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef *exc) {
  for (size_t i = 0; i < argc; i++) {
    char *t = text_of(ctx, argv[i]);
    fputs(t, stdout);
    // Arguments are parted by one space and the last is followed by a newline; a call without
    // arguments writes nothing, not even the newline.
    fputc(i + 1 < argc ? ' ' : '\n', stdout);
    free(t);
  }
  // Stdout is fully buffered when it goes to a pipe or a file; the flush lets each line show while
  // the script still runs.
  fflush(stdout);
  return JSValueMakeUndefined(ctx);
}

static JSValueRef now(JSContextRef ctx, JSObjectRef fn, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef *exc) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  // Only differences between two calls mean anything, and changes of the wall clock do not disturb
  // them. 2 s and 500,000,000 ns give 2500.
  return JSValueMakeNumber(ctx, t.tv_sec * 1e3 + t.tv_nsec / 1e6);
}

static JSValueRef gc(JSContextRef ctx, JSObjectRef fn, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef *exc) {
  JSGarbageCollect(ctx);
  return JSValueMakeUndefined(ctx);
}

// JavaScriptCore's own entry points for its sampling profiler (not in the installed headers).
JS_EXPORT bool JSContextGroupEnableSamplingProfiler(JSContextGroupRef group);
JS_EXPORT void JSContextGroupDisableSamplingProfiler(JSContextGroupRef group);
JS_EXPORT JSStringRef JSContextGroupTakeSamplesFromSamplingProfiler(JSContextGroupRef group);

static JSValueRef profileStart(JSContextRef ctx, JSObjectRef fn, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef *exc) {
  // The script gets true or false, so it can tell whether sampling began.
  return JSValueMakeBoolean(ctx, JSContextGroupEnableSamplingProfiler(JSContextGetGroup(ctx)));
}

static JSValueRef profileStop(JSContextRef ctx, JSObjectRef fn, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef *exc) {
  JSContextGroupRef group = JSContextGetGroup(ctx);
  JSStringRef json = JSContextGroupTakeSamplesFromSamplingProfiler(group);
  // Done before the argument check, so profileStop() without a path still ends the sampling.
  JSContextGroupDisableSamplingProfiler(group);
  if (!json || argc < 1) return JSValueMakeUndefined(ctx);
  char *path = text_of(ctx, argv[0]);
  size_t size = JSStringGetMaximumUTF8CStringSize(json);
  char *text = malloc(size);
  size_t used = JSStringGetUTF8CString(json, text, size);
  FILE *f = fopen(path, "wb");
  if (f) {
    // The count from JSStringGetUTF8CString includes the terminating NUL, which must not land in
    // the JSON file: 101 used means 100 bytes written.
    fwrite(text, 1, used > 0 ? used - 1 : 0, f);
    fclose(f);
  }
  free(text);
  free(path);
  JSStringRelease(json);
  return JSValueMakeUndefined(ctx);
}

// One string serves as both the property's key and the function's own name. Attributes of 0 leave
// the global writable, so a script may replace it.
static void define(JSGlobalContextRef ctx, const char *name, JSObjectCallAsFunctionCallback cb) {
  JSStringRef n = JSStringCreateWithUTF8CString(name);
  JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), n, JSObjectMakeFunctionWithCallback(ctx, n, cb), 0, NULL);
  JSStringRelease(n);
}

// Exits with 2 when the script cannot be loaded, 1 when it throws, and 0 otherwise.
int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s script.js [args...]\n", argv[0]);
    return 2;
  }
  FILE *f = fopen(argv[1], "rb");
  if (!f) {
    perror(argv[1]);
    return 2;
  }
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fseek(f, 0, SEEK_SET);
  // The extra byte holds the terminator that JSStringCreateWithUTF8CString relies on to find the
  // end of the script.
  char *code = malloc(size + 1);
  if (fread(code, 1, size, f) != (size_t)size) return 2;
  code[size] = 0;
  fclose(f);

  JSGlobalContextRef ctx = JSGlobalContextCreate(NULL);
  define(ctx, "print", print);
  define(ctx, "now", now);
  define(ctx, "gc", gc);
  define(ctx, "profileStart", profileStart);
  define(ctx, "profileStop", profileStop);
  // With no script arguments argc is 2; one slot is still allocated, since malloc(0) may return
  // NULL, while the array's length stays 0.
  JSValueRef *list = malloc(sizeof(JSValueRef) * (argc > 2 ? argc - 2 : 1));
  for (int i = 2; i < argc; i++) {
    JSStringRef s = JSStringCreateWithUTF8CString(argv[i]);
    // argv[2] becomes args[0].
    list[i - 2] = JSValueMakeString(ctx, s);
    JSStringRelease(s);
  }
  JSStringRef argsName = JSStringCreateWithUTF8CString("args");
  JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), argsName, JSObjectMakeArray(ctx, argc - 2, list, NULL), 0, NULL);
  JSStringRelease(argsName);

  JSStringRef script = JSStringCreateWithUTF8CString(code);
  // Names the script in error positions and stacks; the 1 passed below makes its first line number
  // 1.
  JSStringRef url = JSStringCreateWithUTF8CString(argv[1]);
  JSValueRef exc = NULL;
  JSEvaluateScript(ctx, script, NULL, url, 1, &exc);
  int code_out = 0;
  if (exc) {
    // The exception belongs to the context, so its text is taken before the context is released.
    char *t = text_of(ctx, exc);
    fprintf(stderr, "uncaught: %s\n", t);
    free(t);
    code_out = 1;
  }
  JSStringRelease(script);
  JSStringRelease(url);
  JSGlobalContextRelease(ctx);
  return code_out;
}
