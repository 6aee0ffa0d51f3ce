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
    // write into config.dat only what belongs to this computer (the port, the
    // port list, the recent files, the language) and which file is in use,
    // leaving config.dat's configuration as it is
    SaveComputerSettings,
    ChooseFileName,  // ask where to save (Save As)
    SaveChosenFile,  // write the configuration to the file chosen, then savedAs()
    ReadFile,        // read the file to open, then opened()
    CloseWindow,     // end the program
    KeepWindow,      // stay open, nothing written
};

using Steps = std::vector<Step>;

// The file the window opens at start-up, and whether it is the one that was
// in use when the window last closed, opened again (then one that no longer
// opens leaves config.dat's configuration, said on the status line), or one
// the user named (then it opens as Open opens it).
struct StartFile {
    std::filesystem::path file;
    bool again = false;
};

// The file the window works on and whether the configuration shown differs
// from it. At start-up it is config.dat, unless a file is named or another
// was in use at the last close. config.dat's configuration is written only
// while config.dat is in use, by Save and by the close; with another file in
// use the close writes only this computer's keys into config.dat, and which
// file was in use, so that the next start opens that file again. Another
// file is written only by Save and Save As, and its unsaved changes are
// asked about before they could be lost.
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

    // Whether file is config.dat, by its path.
    bool isConfigDatPath(const std::filesystem::path &file) const;

    // Whether the close asks first: only changes to another file can be
    // lost there, since the close writes config.dat when it is in use.
    bool mustAsk() const { return !isConfigDat() && modified_; }
    // Whether Open and a drop ask first: the file opened replaces whatever
    // the window shows, and the close then no longer writes config.dat's
    // configuration, so unsaved changes to config.dat are asked about too.
    bool mustAskBeforeReplacing() const { return modified_; }

    // What each command does. The answer is needed only when mustAsk(); without
    // one the decision is to ask.
    Steps onOpen(std::optional<Answer> answer = std::nullopt) const;
    Steps onClose(std::optional<Answer> answer = std::nullopt) const;
    Steps onSave() const;
    Steps onSaveAs() const;
    // What the start opens: the file named (on the command line, by the
    // system's "Open with") before the one in use at the last close; nothing
    // for neither, or for config.dat itself, which is loaded anyway.
    std::optional<StartFile> atStart(const std::optional<std::filesystem::path> &named,
                                     const std::optional<std::filesystem::path> &lastInUse) const;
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
