// The fixed English vocabulary from which the library composes the titles and texts of its
// progress reports, questions and error messages ("Open" + " " + "File"). Callers address a word
// by table and index, so a word's index never changes.
//
// The tables hold their words from the module's start step to its stop step and are empty
// outside that span.
#pragma once

#include "Runtime/SysTypes.h"

#include <vector>

inline constexpr int32_t MsgVerbCount = 82;
inline constexpr int32_t MsgNounCount = 109;
inline constexpr int32_t MsgAdjectiveCount = 41;
inline constexpr int32_t MsgAdverbCount = 21;  // adverbs and connectives

extern const std::vector<String>& MsgVerbs;       // "Open", "Save", ... "Get"
extern const std::vector<String>& MsgNouns;       // "File", "Vector", ... "Report"
extern const std::vector<String>& MsgAdjectives;  // "New", "Old", ... "Horizontal"
extern const std::vector<String>& MsgAdverbs;     // "Please", "Again", ... "At Least"

void StartMsgVocabulary();
void StopMsgVocabulary();
