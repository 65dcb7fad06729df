// Linked into the sanitizer build's probes that draw text through fontconfig (the
// message box; libdecor's title bar, through pango): every allocation's whole stack,
// unwound from the unwind tables. fontconfig and expat are built without frame
// pointers, so the quick unwinder stops at their first frame and lsan.supp could name
// their callers' one-off leaks by fontconfig's library only, which would hide ours
// through fontconfig too. Not for every process: the GL tests allocate so much that
// they would take minutes.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
