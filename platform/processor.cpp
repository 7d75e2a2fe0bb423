/*
 * Asks the processor for SSSE3 and AVX2 once, on first call, through GCC's builtins on x86;
 * elsewhere both stay false.
 */
#include "platform/processor.h"

namespace platform {

const ProcessorFeatures& Processor() {
  static const ProcessorFeatures has = [] {
    ProcessorFeatures f;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    f.ssse3 = __builtin_cpu_supports("ssse3") != 0;
    f.avx2 = __builtin_cpu_supports("avx2") != 0;
#endif
    return f;
  }();
  return has;
}

}  // namespace platform
