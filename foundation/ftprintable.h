// Root of the small polymorphic classes that can write themselves to a text stream.
#pragma once
#include <ostream>

class Printable {
 public:
  virtual ~Printable() = default;
  // Writes the object's text form; the root writes nothing.
  virtual void print(std::ostream& os) const { (void)os; }
};

inline std::ostream& operator<<(std::ostream& os, const Printable& p) {
  p.print(os);
  return os;
}
