/*
 * Stores movement steps in the order added and hands them out by number, throwing for one outside
 * the table.
 */
#include "clsKelMQL.h"

#include <stdexcept>

const clsKelMQL::Step& clsKelMQL::step(int16_t seq) const {
    if (seq < 0 || size_t(seq) >= steps_.size()) throw std::out_of_range("no such step");
    return steps_[size_t(seq)];
}

void clsKelMQL::Add(int16_t vPtMng, float vVX, float vVY, int32_t vMoveCt, int16_t vIneFlag) {
    // The table starts with one zeroed step, which the first Add overwrites; later calls grow it.
    steps_.resize(size_t(mqlMax_) + 1);
    steps_[size_t(mqlMax_)] = {vPtMng, vVX, vVY, vMoveCt, vIneFlag};
    ++mqlMax_;
}
