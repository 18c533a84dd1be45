#pragma once

class TForm1;

// Every window of the program, each created once at start-up.
struct Forms {
    TForm1 *form1 = nullptr;
};
