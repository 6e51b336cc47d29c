#include "tools/common/name_suggestion.h"

#include <algorithm>
#include <cctype>

namespace {

// Optimal string alignment distance: a swapped pair of letters costs one edit, as a typo does.
// Three rolling rows (a swap looks two rows back) instead of the whole table.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> twoBack(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], twoBack[j - 2] + 1);
        }
        std::swap(twoBack, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

}  // namespace

std::string nameKey(const std::string& name) {
    std::string key;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u) || c == '-' || c == '_') continue;
        key += static_cast<char>(std::tolower(u));
    }
    // A name that is nothing but separators keeps them, so "-" still differs from "".
    return key.empty() ? name : key;
}

bool sameName(const std::string& first, const std::string& second) {
    return nameKey(first) == nameKey(second);
}

std::vector<std::string> closestNames(const std::string& typed,
                                      const std::vector<std::string>& candidates) {
    const std::string wanted = nameKey(typed);
    if (wanted.empty()) return {};
    // Short names tolerate one slip, longer ones about one in four letters.
    const std::size_t allowed = std::max<std::size_t>(1, wanted.size() / 4);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& candidate : candidates) {
        const std::string key = nameKey(candidate);
        const bool prefix = wanted.size() >= 3 && key.rfind(wanted, 0) == 0;
        // The lengths alone can rule a candidate out: the distance is at least their difference.
        const std::size_t longer = std::max(wanted.size(), key.size());
        if (!prefix && longer - std::min(wanted.size(), key.size()) > allowed) continue;
        std::size_t distance = editDistance(wanted, key);
        if (prefix) distance = std::min(distance, allowed);
        if (distance <= allowed) near.emplace_back(distance, candidate);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (const auto& [distance, name] : near) {
        if (names.size() == 3) break;
        names.push_back(name);
    }
    return names;
}

std::string didYouMean(const std::string& typed, const std::vector<std::string>& candidates) {
    const std::vector<std::string> names = closestNames(typed, candidates);
    if (names.empty()) return "";
    std::string text = " Did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + ("\"" + names[i] + "\"");
    return text + "?";
}
