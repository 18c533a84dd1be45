#pragma once

// Gives the memory freed since to the system, where the allocator keeps it
// otherwise: reading a large file leaves many pages free yet held.
void returnFreedMemory();
