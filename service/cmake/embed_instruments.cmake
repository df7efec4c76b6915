# Writes a C++ source that holds the demo market's reference instruments as one string.
# Run as a script: cmake -DOUTPUT=<file.cpp> -DINPUT=<instruments.json> -P embed_instruments.cmake
file(READ ${INPUT} json)
file(WRITE ${OUTPUT}.tmp
"// Generated from service/src/market/demo/reference/instruments.json at build time. Do not edit.
#include \"market/demo/reference/instruments_json.h\"

namespace orvane::service::market {

const std::string_view kInstrumentsJson = R\"orvane_json(${json})orvane_json\";

} // namespace orvane::service::market
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
