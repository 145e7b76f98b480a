#pragma once

#include "Job.h"

#include <juce_core/juce_core.h>

#include <mutex>

namespace kelvo::ui
{

/** The folder where one processor instance and its KelvoCli children exchange files: the
    hosted plug-ins' state files and one result file per job.

    The temporary folder is shared by every user of the machine, so the work folder is made
    private there: "QuorvexKelvo-" and the user id, a directory of this user with mode 0700,
    refused when anything else (another user's folder, a symbolic link, a file, looser
    permissions) already holds that name. Inside it every instance works in a folder of its
    own, so two instances in one host never overwrite each other's files. A temporary folder
    whose path is not isSafeSlotPath (a "::" or a control character) is refused: the files'
    paths go to the tool in slot texts and request lines that those would split. The instance's
    folder and what it holds are removed when this object is destroyed.

    An instance's folder is named for its process ("instance-<pid>-XXXXXX") and held, while
    the instance lives, by a lock on it. A process killed, or crashed, leaves its folders
    behind; the next instance made clears them: only folders inside the private folder,
    named so, of processes that no longer exist and that nobody holds, their contents
    removed without following a link. A live instance's folder (of this process or another)
    and anything else there stay as they are.

    prepare() may be called from any thread; the file names are plain functions of it.
*/
class WorkFolder
{
public:
    explicit WorkFolder (juce::File temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory));
    ~WorkFolder();

    WorkFolder (const WorkFolder&) = delete;
    WorkFolder& operator= (const WorkFolder&) = delete;

    /** Makes sure the private folder and this instance's folder inside it exist (creating
        what is missing). False, with `error` saying why, when they cannot be made or the
        private folder is not safe to use. */
    bool prepare (juce::String& error);

    /** This instance's folder; an invalid File until prepare() has succeeded once. */
    juce::File folder() const;

    /** The per-user private folder this instance's folder lives in. */
    juce::File privateFolder() const { return root; }

    /** The result file of a job: its target's tag, "-", kind, ".json" (A-measure.json, B-check.json, ...). */
    juce::File resultFile (const Job& job) const;

    /** The state file of a hosted plug-in: "state-A-0.bin" for chain 0, slot 0, and so on. */
    juce::File stateFile (int chain, int slot) const;

private:
    /** Takes the lock on this instance's folder (it is made, or made again). Under `lock`. */
    void holdInstance();

    juce::File root;
    mutable std::mutex lock;
    juce::File instance;  // guarded by lock
    int held = -1;        // the instance's folder, open and locked while this object lives; guarded by lock
};

} // namespace kelvo::ui
