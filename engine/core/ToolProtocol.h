#pragma once

/** How KelvoCli is spoken to and how it answers: the words of its command line (commands,
    options, the text form of a slot), the replies of its serve loop and of its probe, and the
    most slots a chain holds. KelvoCli reads its command line by these spellings and the
    plug-in writes its jobs' arguments with them, so that the two never spell an option two
    ways. Only names and limits: nothing here parses or runs anything. */
namespace kelvo::tool
{

/** The most slots of one chain: KelvoCli refuses a longer chain, and the plug-in's chains
    never grow past it. */
inline constexpr int kMaxSlots = 6;

/** The command words, the first element of a command line. */
namespace command
{
    inline constexpr const char* kMeasure = "measure";
    inline constexpr const char* kCheck = "check";
    inline constexpr const char* kServe = "serve";
    inline constexpr const char* kProbe = "probe";
    inline constexpr const char* kSelftest = "selftest";
    inline constexpr const char* kLibrary = "library";
} // namespace command

/** The options, each as the text that starts it: a value option up to and with its "=", the
    value following; a flag whole. */
namespace option
{
    inline constexpr const char* kFs = "--fs=";
    inline constexpr const char* kBlock = "--block=";
    inline constexpr const char* kLevel = "--level=";
    inline constexpr const char* kChannel = "--channel=";
    inline constexpr const char* kOnly = "--only=";
    inline constexpr const char* kIrTail = "--ir-tail=";
    inline constexpr const char* kOut = "--out=";
    inline constexpr const char* kIndex = "--index=";
    inline constexpr const char* kSlot = "--slot=";     // a slot of chain A, one per option
    inline constexpr const char* kSlotB = "--slot-b=";  // a slot of chain B
    inline constexpr const char* kSet = "--set=";       // a parameter setting of chain A's first slot
    inline constexpr const char* kDiff = "--diff";      // flag: measure A - B
    inline constexpr const char* kFast = "--fast";      // flag: the quick sweep

    /** What every option starts with. */
    inline constexpr const char* kIntroducer = "--";
} // namespace option

/** The text form of a slot: a plug-in file path or kRefHead and a reference model's number,
    then parts each introduced by kPartSeparator: kStatePart and a state file, or a parameter
    setting Name=value. */
namespace slot
{
    inline constexpr const char* kRefHead = "ref#";
    inline constexpr const char* kPartSeparator = "::";
    inline constexpr const char* kStatePart = "state=";
} // namespace slot

/** The serve loop's reply lines: kOk alone, or kErrPrefix and the reason. */
namespace reply
{
    inline constexpr const char* kOk = "ok";
    inline constexpr const char* kErrPrefix = "err ";
} // namespace reply

/** The probe: its own options (besides option::kFs and option::kBlock, the settings the
    module is prepared at) and its answer, one line of kAnswerPrefix and one of the verdicts,
    written by the probe's own code once its work is done. The answer goes to the descriptor
    kAnswerFd names, which the plug-in hands the child as kAnswerDescriptor (standard output
    when none is named): whatever the module prints on standard output or error is never
    taken for it. */
namespace probe
{
    inline constexpr const char* kAnswerFd = "--answer-fd=";  // the descriptor the answer goes to
    inline constexpr const char* kParent = "--parent=";       // the process that asked: gone, the probe ends
    inline constexpr const char* kLimitMs = "--limit-ms=";    // the probe's own time limit

    /** The descriptor the plug-in puts the answer channel on in its probe child. */
    inline constexpr int kAnswerDescriptor = 3;

    inline constexpr const char* kAnswerPrefix = "kelvo-probe ";
    inline constexpr const char* kOpens = "ok";      // opened, prepared, played a block, freed
    inline constexpr const char* kOwnClass = "own";  // the module holds the plug-in's own class
    inline constexpr const char* kNothing = "none";  // no module, or no plug-in that opens
} // namespace probe

} // namespace kelvo::tool
