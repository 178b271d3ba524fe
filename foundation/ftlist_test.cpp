/*
 * Tests the list and its iterator through small fixed cases and a long random comparison with
 * std::list, then the ranges and integer sets. The helpers turn a list into a vector or a string
 * for comparison, and check_links verifies the pointers, which equal contents alone would not
 * prove.
 */
#include "ftlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <sstream>
#include <vector>

#include "ftrange.h"
#include "ftstring.h"

namespace {

template <class T>
std::vector<T> values(const List<T>& l) {
  std::vector<T> out;
  // The iterator takes a non-const list; the cast is harmless here because the loop just reads.
  ListIter<T> it(const_cast<List<T>&>(l));
  for (T* v = it.first(); v; v = it.next()) out.push_back(*v);
  return out;
}

List<int> make(std::initializer_list<int> vs) {
  List<int> l;
  for (int v : vs) l.append(v);
  return l;
}

template <class T>
std::string printed(const T& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

// Checks the links: forward ring through last, prev chain without a back link.
template <class T>
void check_links(const List<T>& l) {
  if (l.count == 0) {
    ASSERT_EQ(l.last, nullptr);
    return;
  }
  // With at least one node, last->next is the first, and its prev must be null although the ring
  // closes forwards.
  auto* first = l.last->next;
  ASSERT_EQ(first->prev, nullptr);
  auto* n = first;
  // One step fewer than there are nodes, so the walk has to end exactly on last.
  for (int i = 1; i < l.count; ++i) {
    ASSERT_EQ(n->next->prev, n);
    n = n->next;
  }
  ASSERT_EQ(n, l.last);
}

TEST(List, Printing) {
  EXPECT_EQ(printed(List<int>()), "( )");
  // A comma follows each value but the last, which gets a space; the empty list therefore has just
  // the opening space.
  EXPECT_EQ(printed(make({1, 2, 3})), "( 1,2,3 )");
  EXPECT_EQ(printed(make({5})), "( 5 )");
  List<ft_String> s;
  s.append("ab");
  s.append("cd");
  EXPECT_EQ(printed(s), "( ab,cd )");
  List<FloatRange> r;
  r.append(FloatRange(0.5f, 2));
  EXPECT_EQ(printed(r), "( [0.5..2] )");
}

TEST(List, OneNodeLinksAndIteration) {
  List<int> l = make({4});
  // A single node is its own successor, so next() must recognise the end by comparing with last,
  // not by a null link.
  EXPECT_EQ(l.last->next, l.last);
  EXPECT_EQ(l.last->prev, nullptr);
  ListIter<int> it(l);
  it.first();
  EXPECT_EQ(it.next(), nullptr);
  it.first();
  EXPECT_EQ(it.prev(), nullptr);
  // Stepping from null stays null instead of starting again.
  EXPECT_EQ(it.prev(), nullptr);

  List<int> three = make({1, 2, 3});
  ListIter<int> end(three);
  end.last();
  EXPECT_EQ(end.next(), nullptr);  // although last->next is the first node
}

TEST(List, PositionalOperationsClamp) {
  List<int> l = make({1, 2, 3});
  l.insert(l.count, 9);
  l.insert(0, 8);
  // A negative position is clamped to the front. The list is then 7,8,1,2,3,9, and the next
  // insertion puts 5 before the 2.
  l.insert(-3, 7);
  l.insert(3, 5);
  EXPECT_EQ(values(l), (std::vector<int>{7, 8, 1, 5, 2, 3, 9}));
  EXPECT_EQ(*l.at(3), 5);
  EXPECT_EQ(l.at(-1), nullptr);
  EXPECT_EQ(l.at(l.count), nullptr);
  // A position equal to the count lies past the end and removes nothing.
  l.remove(l.count);
  EXPECT_EQ(l.count, 7);
  // Unlike at(), remove() treats a negative position as the first one, so the 7 goes.
  l.remove(-1);
  EXPECT_EQ(values(l), (std::vector<int>{8, 1, 5, 2, 3, 9}));
  // Takes the 9 at the end; position 2 of the remaining 8,1,5,2,3 is then the 5.
  l.remove(5);
  l.remove(2);
  EXPECT_EQ(values(l), (std::vector<int>{8, 1, 2, 3}));
  check_links(l);
}

TEST(List, BulkAndValueOperations) {
  List<int> a = make({3});
  // The inserted values keep their own order in front of the old ones.
  a.prepend_all(make({1, 2}));
  EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3}));
  List<int> b = make({3});
  b.append_all(make({1, 2}));
  EXPECT_EQ(values(b), (std::vector<int>{3, 1, 2}));

  List<int> c = make({2, 1, 2});
  // Without the all flag just the first match goes and the later 2 stays.
  c.remove_value(2, false);
  EXPECT_EQ(values(c), (std::vector<int>{1, 2}));
  // Matches at the front, next to each other and at the end reach the three removal paths of the
  // iterator.
  List<int> d = make({2, 1, 2, 2, 5, 2});
  d.remove_value(2, true);
  EXPECT_EQ(values(d), (std::vector<int>{1, 5}));
  check_links(d);

  EXPECT_EQ(d.index_of(5), 1);
  EXPECT_EQ(d.index_of(7), -1);
  EXPECT_EQ(d.find(7), nullptr);
  *d.find(5) = 6;
  EXPECT_EQ(values(d), (std::vector<int>{1, 6}));

  List<int> self = make({1, 2});
  // Assignment clears the target first, so without its self test the values would be lost here.
  self = self;
  EXPECT_EQ(values(self), (std::vector<int>{1, 2}));
  EXPECT_FALSE(make({1, 2}) == make({2, 1}));
  EXPECT_TRUE(List<int>() == List<int>());
  EXPECT_FALSE(make({1}) == make({1, 1}));
}

TEST(List, IteratorRemoval) {
  List<int> only = make({1});
  ListIter<int> it(only);
  it.first();
  it.remove();
  EXPECT_EQ(only.count, 0);
  EXPECT_EQ(it.node, nullptr);
  it.remove();  // null node: nothing

  List<int> l = make({1, 2, 3, 4});
  ListIter<int> i(l);
  i.first();
  i.remove();
  EXPECT_EQ(*i.value(), 2);  // the new first node
  // Moves from 2 to 3, which has neighbours on both sides and so takes the middle path of
  // remove().
  i.next();
  i.remove();
  EXPECT_EQ(*i.value(), 2);  // the node before the removed one
  i.last();
  i.remove();
  EXPECT_EQ(*i.value(), 2);  // the new last node
  EXPECT_EQ(values(l), (std::vector<int>{2}));
  check_links(l);
}

// Random operation sequences against std::list.
TEST(List, MatchesStdListOnRandomOperations) {
  // A fixed seed makes a failing sequence repeatable.
  std::mt19937 gen(1234);
  for (int run = 0; run < 50; ++run) {
    List<int> l;
    std::list<int> ref;
    for (int step = 0; step < 300; ++step) {
      int op = static_cast<int>(gen() % 10);
      int v = static_cast<int>(gen() % 20);
      int n = static_cast<int>(ref.size());
      // Ranges from -2 to n + 2, so positions before the start and past the end occur too. It is
      // drawn for operations that ignore it as well.
      int pos = static_cast<int>(gen() % (n + 5)) - 2;
      switch (op) {
        case 0: l.append(v); ref.push_back(v); break;
        case 1: l.prepend(v); ref.push_front(v); break;
        case 2: {
          l.insert(pos, v);
          // Repeats the clamping of insert() for the reference, as std::next may not leave the
          // list.
          int p = pos < 0 ? 0 : pos > n ? n : pos;
          ref.insert(std::next(ref.begin(), p), v);
          break;
        }
        case 3:
          // The guard keeps the precondition of both removal functions: they need at least one
          // node.
          if (n) { l.remove_first(); ref.pop_front(); }
          break;
        case 4:
          if (n) { l.remove_last(); ref.pop_back(); }
          break;
        case 5: {
          l.remove(pos);
          // Mirrors remove(): negative positions erase the first value, positions from n on change
          // nothing.
          if (n && pos < n) ref.erase(std::next(ref.begin(), pos < 0 ? 0 : pos));
          break;
        }
        case 6: {
          bool all = gen() % 2;
          l.remove_value(v, all);
          if (all) {
            ref.remove(v);
          } else {
            // std::list::remove drops each match, so removing a single one needs a search first.
            auto hit = std::find(ref.begin(), ref.end(), v);
            if (hit != ref.end()) ref.erase(hit);
          }
          break;
        }
        case 7: {
          int* got = l.at(pos);
          if (pos >= 0 && pos < n) {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(*got, *std::next(ref.begin(), pos));
          } else {
            EXPECT_EQ(got, nullptr);
          }
          break;
        }
        case 8: {
          // Walk and remove the odd values with the iterator.
          ListIter<int> it(l);
          it.first();
          while (it.node) {
            // There is no next() after a removal: the iterator already stands on a node that is
            // still in the list, which is tested in the following round.
            if (*it.value() % 2) it.remove();
            else it.next();
          }
          ref.remove_if([](int x) { return x % 2; });
          break;
        }
        default: {
          // A copy and an assignment back must leave contents and links as they were, before the
          // search is compared.
          List<int> copy(l);
          l = copy;
          int idx = l.index_of(v);
          auto hit = std::find(ref.begin(), ref.end(), v);
          EXPECT_EQ(idx, hit == ref.end() ? -1 : static_cast<int>(std::distance(ref.begin(), hit)));
          break;
        }
      }
      ASSERT_EQ(l.count, static_cast<int>(ref.size()));
      ASSERT_EQ(values(l), std::vector<int>(ref.begin(), ref.end()));
      check_links(l);
      // A fatal failure inside check_links returns from that helper alone, so the loop has to be
      // stopped here.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(List, StringValuesShareTheirBodies) {
  ft_String s("text");
  {
    List<ft_String> l;
    l.append(s);
    // One reference is s itself and the other the copy in the node; removing the node gives its
    // share back.
    EXPECT_EQ(s.ref_count(), 2);
    l.remove_first();
    EXPECT_EQ(s.ref_count(), 1);
    // Left in the list on purpose, so that the destructor at the end of the scope has to release
    // it.
    l.append(s);
  }
  EXPECT_EQ(s.ref_count(), 1);
}

// ---- Ranges, integer sets and the printable root ----

TEST(Ranges, Printing) {
  // An upper bound below the lower one is printed as given.
  EXPECT_EQ(printed(IntRange(0, -1)), "[0..-1]");
  EXPECT_EQ(printed(IntRange(3, 250)), "[3..250]");
  EXPECT_EQ(printed(FloatRange(0.5f, 2)), "[0.5..2]");
  EXPECT_TRUE(FloatRange(1, 2) == FloatRange(1, 2));
  EXPECT_FALSE(FloatRange(1, 2) == FloatRange(1, 3));
  // A type that does not override the printing of its root writes nothing.
  struct Silent : Printable {};
  EXPECT_EQ(printed(Silent()), "");
}

TEST(IntSet, AddRemoveAndPrint) {
  IntSet s;
  EXPECT_TRUE(s.is_empty());
  // The set's output is that of a list inside one more pair of parentheses.
  EXPECT_EQ(printed(s), "(( ))");
  s.add(3);
  s.add(7);
  // Adding a member again must not create a second entry.
  s.add(3);
  EXPECT_EQ(s.count(), 2);
  EXPECT_EQ(printed(s), "(( 3,7 ))");
  // Removing a value that is not in the set has no effect.
  s.remove(9);
  EXPECT_EQ(s.count(), 2);
  // The copy has to be independent: it still holds 3 after s has lost it.
  IntSet copy(s);
  s = s;
  EXPECT_EQ(s.count(), 2);
  s.remove(3);
  EXPECT_EQ(printed(s), "(( 7 ))");
  EXPECT_EQ(printed(copy), "(( 3,7 ))");
  IntSet assigned;
  assigned = copy;
  EXPECT_EQ(assigned.count(), 2);
}

}  // namespace
