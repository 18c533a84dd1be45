#pragma once

class TForm1;
class TForm2;

// Every window of the program, each created once at start-up.
struct Forms {
    TForm1 *form1 = nullptr;
    TForm2 *form2 = nullptr;
};
