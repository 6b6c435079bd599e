// Shared by the fuzz targets.
#pragma once

namespace qxfuzz {

// Links the module (static library) to the runtime stand-in, as the runtime does at start-up;
// call it once from LLVMFuzzerInitialize. Aborts when the link fails.
void vLieModule();

} // namespace qxfuzz
