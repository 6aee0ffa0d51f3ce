#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace documents {

// The user's answer to "Save the changes to NAME?".
enum class Answer { Save, DontSave, Cancel };

// One thing the window does, in the order a decision lists them. Each step
// runs only when the one before it succeeded: a save that fails stops there,
// and the window stays as it was.
enum class Step {
    AskToSave,       // ask "Save the changes to NAME?", then decide again with the answer
    SaveFileInUse,   // write the configuration to the file in use
    SaveConfigDat,   // write the configuration to config.dat
    ChooseFileName,  // ask where to save (Save As)
    SaveChosenFile,  // write the configuration to the file chosen, then savedAs()
    ReadFile,        // read the file to open, then opened()
    CloseWindow,     // end the program
    KeepWindow,      // stay open, nothing written
};

using Steps = std::vector<Step>;

// The file the window works on and whether the configuration shown differs
// from it. At start-up it is config.dat, which the close always writes, so
// the configuration is there at the next start whichever file was in use;
// another file is written only by Save and Save As, and its unsaved changes
// are asked about before they could be lost.
class FileInUse {
public:
    explicit FileInUse(std::filesystem::path configDat);

    // The file in use; empty while it is config.dat.
    const std::filesystem::path &path() const { return path_; }
    bool isConfigDat() const { return path_.empty(); }
    // The name the question about unsaved changes gives: the file's own name.
    std::filesystem::path name() const;

    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    // Whether the close asks first: only changes to another file can be
    // lost there, since the close writes config.dat anyway.
    bool mustAsk() const { return !isConfigDat() && modified_; }
    // Whether Open and a drop ask first: the file opened replaces whatever
    // the window shows, and the close would then write it into config.dat,
    // so unsaved changes to config.dat are asked about too.
    bool mustAskBeforeReplacing() const { return modified_; }

    // What each command does. The answer is needed only when mustAsk(); without
    // one the decision is to ask.
    Steps onOpen(std::optional<Answer> answer = std::nullopt) const;
    Steps onClose(std::optional<Answer> answer = std::nullopt) const;
    Steps onSave() const;
    Steps onSaveAs() const;
    // A drop of files opens the first one; the others are left alone.
    static std::optional<std::filesystem::path> fileToOpen(const std::vector<std::filesystem::path> &dropped);

    // What a step that succeeded changes.
    void opened(const std::filesystem::path &file);
    void saved() { modified_ = false; }
    void savedAs(const std::filesystem::path &file) { opened(file); }

private:
    std::filesystem::path configDat_;
    std::filesystem::path path_;
    bool modified_ = false;
};

}  // namespace documents
