#pragma once

#include <QString>
#include <chrono>

// A save writes "<name>.XXXXXX" (six letters) beside the file it replaces and
// renames it over the file; a kill between the two leaves it behind, and so
// does a file system without anonymous temporary files.
//
// Removes such leftovers in dir: those of every name that matches ownNames (a
// regular expression for whole names), and, for such a name that is a
// symbolic link, those beside the file it leads to, where the save writes.
// Only regular files last written at least minAge ago go: a younger one may be
// another instance's save in progress. Nothing is reported.
void removeStaleSaveTemporaries(const QString &dir, const QString &ownNames,
                                std::chrono::seconds minAge = std::chrono::minutes(1));
