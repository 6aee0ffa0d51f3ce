#pragma once

// The file a save of the defaults creates: every section in order, CR LF.
// Plain C++, so that the checks built without Qt compare against it too.

#include <string>

inline std::string defaultFileText()
{
    std::string text = "[COMPORT]\r\nPORT=0\r\n[SATLIST]\r\n";
    for (int s = 1; s <= 8; ++s)
        text += "NO" + std::to_string(s) + "=TURKSAT\r\n";
    for (int s = 1; s <= 8; ++s) {
        text += "[TPLIST" + std::to_string(s) + "]\r\n";
        for (int t = 1; t <= 4; ++t) {
            const std::string n = std::to_string(t);
            text += "FREQ" + n + "=11919\r\nPOL" + n + "=V\r\nBAUD" + n + "=24444\r\n";
        }
    }
    text += "[LNBLIST1]\r\nNAME=UNIVERSAL\r\nLLOF=9750\r\nSW=11700\r\nHLOF=10600\r\n";
    for (int n = 2; n <= 4; ++n)
        text += "[LNBLIST" + std::to_string(n) + "]\r\nNAME=UNIVERS\r\nLLOF=9750\r\nSW=11700\r\nHLOF=10600\r\n";
    return text;
}
