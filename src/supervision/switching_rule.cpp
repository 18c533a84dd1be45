/*
 * Works out one output's next state from its arguments alone.
 */
#include "supervision/switching_rule.h"

int switchState(double x, double on, double off, int state)
{
    // With on 10 and off 8, a voltage of 9 keeps the state.
    if (on > off) {
        if (x > on)
            state = 1;
        if (x < off)
            state = 0;
    } else if (on < off) {
        if (x < on)
            state = 1;
        if (x > off)
            state = 0;
    }
    return state;
}
