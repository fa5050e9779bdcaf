/*
 * Checks that a target path can be written, then puts the bytes in a temporary file that replaces
 * the target only after it is complete and closed.
 */
#include "AtomicFileWrite.h"

namespace kvnb::render
{

juce::Result checkWritableTarget (const juce::File& target)
{
    const auto name = target.getFullPathName();

    if (target.isDirectory())
        return juce::Result::fail (name + " is a folder; give a file name");

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("cannot write " + name + ": the folder " + folder.getFullPathName() + " does not exist");

    if (! folder.hasWriteAccess())
        return juce::Result::fail ("cannot write " + name + ": no permission to write in " + folder.getFullPathName());

    return juce::Result::ok();
}

juce::Result writeFileAtomically (const juce::File& target, const void* data, size_t size)
{
    auto check = checkWritableTarget (target);

    if (check.failed())
        return check;

    // Its destructor deletes the temporary file, so the early returns below leave nothing behind.
    juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream out (temporary.getFile());

        // The stream buffers its writes, so an error may show only on flushing; the comma
        // expression flushes first and then reads the status.
        if (! out.openedOk() || ! out.write (data, size) || (out.flush(), out.getStatus().failed()))
            return juce::Result::fail ("cannot write " + target.getFullPathName());
    }

    // The stream's scope has ended by now, so the file is closed before the move.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the finished file to " + target.getFullPathName());

    return juce::Result::ok();
}

} // namespace kvnb::render
