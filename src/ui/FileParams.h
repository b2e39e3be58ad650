/*
 * Declares the call for editing a clip's parameters, with replaceable hooks for probing, asking
 * and choosing a file.
 */
#pragma once
#include "playlist/ListEditing.h"
#include "playlist/MessageKinds.h"
#include "playlist/PlayListFileCheck.h"
#include <functional>
#include <optional>
struct TFileParamsOptions
{
    std::function<TProbeResult(const QString &fileName)> Probe;
    std::function<int(const TMsgRequest &request)> Ask;
    std::function<std::optional<QString>(const QString &startPath)> ChooseFile;
};
/* `measured` may be left out; it is then null. */
bool EditFileParams(TClipParams &params, const TFileParamsOptions &options, TFileMeasure *measured = nullptr);
