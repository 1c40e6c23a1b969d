// Names for the cases of a parameterised test: a case's own words with
// every character but letters and digits as "_", which is what gtest takes.
#pragma once
#include <cctype>
#include <string>

namespace kelvaris_test {

inline std::string caseName(std::string words) {
    for (char& c : words)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return words;
}

}  // namespace kelvaris_test
