// Closed integer and float intervals, written as [low..high], and a small set of
// integers kept in the order of adding.
#pragma once
#include <cstdint>
#include <ostream>

#include "ftlist.h"
#include "ftprintable.h"

// A new range is [0..0], which holds the single value 0. Nothing checks that low is not above
// high.
class IntRange : public Printable {
 public:
  std::int32_t low = 0;
  std::int32_t high = 0;

  IntRange() = default;
  IntRange(std::int32_t lo, std::int32_t hi) : low(lo), high(hi) {}
  void print(std::ostream& os) const override { os << "[" << low << ".." << high << "]"; }
};

class FloatRange : public Printable {
 public:
  float low = 0;
  float high = 0;

  FloatRange() = default;
  FloatRange(float lo, float hi) : low(lo), high(hi) {}
  void print(std::ostream& os) const override { os << "[" << low << ".." << high << "]"; }
  // Compares the ends exactly, without a tolerance, so two ranges calculated in different ways may
  // differ by a rounding step.
  bool operator==(const FloatRange& o) const { return low == o.low && high == o.high; }
};

class IntSet {
 public:
  // Open to callers, but appending here directly goes round the duplicate check in add.
  List<std::int32_t> members;

  IntSet() = default;
  IntSet(const IntSet& other) : members(other.members) {}
  virtual ~IntSet() = default;

  virtual IntSet& operator=(const IntSet& other) {
    if (&other != this) members = other.members;
    return *this;
  }
  virtual std::int32_t count() const { return members.count; }
  virtual bool is_empty() const { return members.count == 0; }

  // A value that find already reports is left at its old place, so adding it again does not change
  // the order.
  void add(std::int32_t v) {
    if (!members.find(v)) members.append(v);
  }
  void remove(std::int32_t v) { members.remove_value(v, false); }
};

inline std::ostream& operator<<(std::ostream& os, const IntSet& s) {
  os << "(";
  s.members.print(os);
  return os << ")";
}
