/* Preloaded into the sanitizer suite: libraries stay mapped when closed. SDL and Mesa
   open Xlib, libGL and the driver with dlopen and close them at exit; a leak from a
   library that is gone has no module name, so no suppression could match it, and its
   report would hide whether the leak is ours. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
