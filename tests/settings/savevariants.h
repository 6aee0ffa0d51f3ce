#pragma once

// Two configurations in which every stored value differs, from each other
// and from the defaults, so that a file caught halfway between them shows
// for each key which save it came from. Shared by the crash test and the
// child process it kills.

#include "engine/model.h"

#include <string>
#include <utility>
#include <vector>

namespace savevariants {

inline int port(int variant)
{
    return variant == 0 ? 2 : 5;
}

inline engine::Configuration config(int variant)
{
    using namespace engine;
    const std::string tag = variant == 0 ? "A" : "B";
    const std::int32_t shift = variant == 0 ? 0 : 1000;
    Configuration c;
    for (int s = 1; s <= kSatelliteCount; ++s) {
        c.satNames[s] = "SAT" + std::to_string(s) + tag;
        for (int t = 1; t <= kTransponderCount; ++t) {
            Transponder &tp = c.tpTable[s][t];
            tp.Frequency = 10000 + 10 * s + t + shift;
            tp.Polarisation = variant == 0 ? "H" : "h";
            tp.SymbolRate = 20000 + 10 * s + t + shift;
        }
    }
    for (int n = 2; n <= kLnbCount; ++n)
        c.lnbs[n] = {"LNB" + std::to_string(n) + tag, 9000 + n + shift, 11000 + n + shift, 10000 + n + shift};
    return c;
}

// The stored values in the order a save writes them (LNB 1 is fixed and the
// same in both), each as text, so that a loaded file can be compared key by
// key.
inline std::vector<std::string> fieldsInSaveOrder(int portIndex, const engine::Configuration &c)
{
    using namespace engine;
    std::vector<std::string> fields{std::to_string(portIndex)};
    for (int s = 1; s <= kSatelliteCount; ++s)
        fields.push_back(c.satNames[s]);
    for (int s = 1; s <= kSatelliteCount; ++s) {
        for (int t = 1; t <= kTransponderCount; ++t) {
            const Transponder &tp = c.tpTable[s][t];
            fields.push_back(std::to_string(tp.Frequency));
            fields.push_back(tp.Polarisation);
            fields.push_back(std::to_string(tp.SymbolRate));
        }
    }
    for (int n = 2; n <= kLnbCount; ++n) {
        const LnbSetting &lnb = c.lnbs[n];
        for (const std::string &field :
             {lnb.Name, std::to_string(lnb.LowLof), std::to_string(lnb.SwitchFreq), std::to_string(lnb.HighLof)})
            fields.push_back(field);
    }
    return fields;
}

}  // namespace savevariants
