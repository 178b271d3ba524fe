/*
 * Fills the two rows in the field order of Variant, since values are matched by position alone,
 * and starts variant on kTindrel's row.
 */
#include "variant.h"

const Variant kTindrel{false, "Tindrel", "Tindrel ScreenSaver", "Screen Saver.Tindrel", "2.0.3.2", 300000, 1000,
                       true, 30, 0.25, 4, 0.1, true, 4 * 30000.0,
                       483, 173, 180, 187, 47, 91, 819};
const Variant kVeruvi{true, "Veruvi", "Veruvi ScreenSaver", "Screen Saver.Veruvi", "1.0.6.2", 30000, 10,
                      false, 1, 0.5, 1, 0.2, false, 2 * 5000.0,
                      480, 166, 173, 194, 49, 85, 814};
const Variant* variant = &kTindrel;
