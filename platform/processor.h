// What the processor can do beyond the instructions every machine the
// programs are built for has: code built for more (with the compiler's
// target attribute) runs only where these say so.
#pragma once

namespace platform {

struct ProcessorFeatures {
  bool ssse3 = false;  // byte shuffles on sixteen bytes
  bool avx2 = false;   // thirty-two bytes at a time
};

// Asked of the processor once; all false where the compiler cannot ask.
const ProcessorFeatures& Processor();

}  // namespace platform
