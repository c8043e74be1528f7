// Compiled into every fuzz target: any UndefinedBehaviorSanitizer report ends
// the run as a finding, with its stack.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
