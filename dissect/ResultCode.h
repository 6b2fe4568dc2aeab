#pragma once

#include <cstdint>

// Result of every trace-file and dissection call.
using ResultCode = uint32_t;

constexpr ResultCode RESULT_OK = 1;
constexpr ResultCode RESULT_FILE_NOT_FOUND = 0x80010001;  // the path does not exist
constexpr ResultCode RESULT_FILE_CORRUPT = 0x80010002;    // short read, bad header, inconsistent record
constexpr ResultCode RESULT_UNKNOWN_FORMAT = 0x80010003;  // no reader recognises the file
constexpr ResultCode RESULT_FAILED = 0x80010064;          // open, seek, allocation, index out of range
// Opening a trace file: the path exists but may not be read, is a folder, or is no
// regular file (a pipe, socket or device).
constexpr ResultCode RESULT_ACCESS_DENIED = 0x80010011;
constexpr ResultCode RESULT_IS_DIRECTORY = 0x80010012;
constexpr ResultCode RESULT_NOT_REGULAR_FILE = 0x80010013;
constexpr ResultCode RESULT_INVALID_PARAMETER = 0x80630001;
// The caller's progress callback stopped the work; what was done so far stays.
constexpr ResultCode RESULT_CANCELLED = 0x80630002;
