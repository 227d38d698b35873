#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace ravu::core
{

/** Whole-file replacement for the settings, credential and state files: the new contents go
    to a fresh "<name>.new-<pid>-<n>" beside the file (created with the given mode, never
    through a link), are flushed to the disk, renamed over the file, and the folder is flushed
    after the rename, so a crash leaves either the old file or the new one. A write that was
    interrupted leaves only its temporary file, which removeInterruptedWrites() takes away at
    the next start. Any thread; writers of one file are serialised by the caller. */
namespace atomicfile
{

/** Replaces the file's contents with the text's UTF-8 bytes; 0 or the errno of the step that
    failed (nothing then changed). */
[[nodiscard]] int replace (const juce::File& file, const juce::String& text, mode_t mode = 0600);

/** Replaces the file's contents with the bytes, as above. */
[[nodiscard]] int replace (const juce::File& file, const juce::MemoryBlock& bytes, mode_t mode = 0600);

/** Removes the file and flushes its folder, so the removal outlasts a crash; 0 when the file is
    gone (also when there was none), else errno. */
[[nodiscard]] int remove (const juce::File& file);

/** The system's text for an errno that replace() or remove() returned. */
juce::String errorText (int err);

/** Whether files can be written into the folder (created with its parents when missing): a
    probe file of one block is written and removed, so a full disk counts as unwritable. */
[[nodiscard]] bool canWriteIn (const juce::File& folder);

/** A new name beside the file for writing its next contents, of the form that
    removeInterruptedWrites() recognises: "<name>.new-<pid>-<n>", after a "." when hidden. */
juce::File temporaryFor (const juce::File& file, bool hidden = false);

/** Removes the temporary files in the folder whose writing process is gone; how many. */
int removeInterruptedWrites (const juce::File& folder);

/** Removes only the file's own temporary files (hidden or not) whose writing process is gone;
    how many. The file itself and any other file beside it stay. */
int removeInterruptedWritesOf (const juce::File& file);

} // namespace atomicfile

} // namespace ravu::core
