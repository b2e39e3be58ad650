/*
 * EditFileParams returns false for every call and leaves its arguments unchanged.
 */
#include "FileParams.h"
bool EditFileParams(TClipParams &, const TFileParamsOptions &, TFileMeasure *) { return false; }
