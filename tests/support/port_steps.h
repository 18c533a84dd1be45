#pragma once

#include "support/test_program.h"

// The program with the real serial service, for tests against tools/boxsim.
TestProgram::Options realPortOptions();

// What a user does in the port window: list, type the path, 9600, open.
void openPortAsUser(TestProgram &t, const QString &path);
