// Gives a VST effect its editor: the entry module does this right after construction, as the
// effect used to do in its constructor. The editor talks to the effect only through the
// controller it is given; the effect owns both.
#pragma once

class Calorvane;

void attachEditor(Calorvane& effect);
