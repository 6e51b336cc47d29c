// Names as people type them: case, blanks, dashes and underscores do not matter
// ("Mastering-First-Aid", "mastering first aid"), and a near miss gets a suggestion.
#pragma once

#include <string>
#include <vector>

// The name reduced to what tells names apart: lower case letters and digits, nothing else
// but other punctuation ("L R", "l-r" and "LR" all become "lr"; "-20..+3" keeps its signs).
std::string nameKey(const std::string& name);

bool sameName(const std::string& first, const std::string& second);

// The candidates closest to `typed` by edit distance over their keys (insertions, deletions,
// substitutions and swapped neighbours), best first, at most three; empty when none is near
// enough to be a plausible typo. A candidate that starts with what was typed also counts.
std::vector<std::string> closestNames(const std::string& typed,
                                      const std::vector<std::string>& candidates);

// " Did you mean "X"?" (or "X" or "Y"), or "" when nothing is close, for appending to a message.
std::string didYouMean(const std::string& typed, const std::vector<std::string>& candidates);
