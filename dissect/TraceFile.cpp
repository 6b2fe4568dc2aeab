#include "dissect/TraceFile.h"

TraceFile::~TraceFile() = default;
