// Doubly linked list template and its iterator. The list is circular forwards only:
// the first node is last->next, and the first node's prev is null. Positions count
// from 0; out-of-range positions give null or change nothing, and positional
// insertion clamps to the ends.
#pragma once
#include <cstdint>
#include <ostream>
#include <type_traits>

#include "fttrace.h"

template <class T>
class ListIter;

// Owns its nodes and stores a pointer to the last one, from which the first is a single step away.
// Both ends can thus be extended without a walk. Copies duplicate the values into new nodes.
template <class T>
class List {
 public:
  struct Node {
    Node* prev;
    Node* next;
    T value;
  };

  // Null exactly when count is 0; the members that add or remove nodes keep the two in step.
  Node* last = nullptr;
  std::int32_t count = 0;

  List() = default;
  List(const List& other) { append_copies(other); }
  ~List() { clear(); }

  List& operator=(const List& other) {
    if (&other == this) return *this;
    clear();
    append_copies(other);
    return *this;
  }

  Node* first_node() const { return last ? last->next : nullptr; }

  void append(const T& v) {
    Node* n = new Node{nullptr, nullptr, v};
    if (!last) {
      n->next = n;
    } else {
      // The new node takes over the ring link to the first node before the old last node is
      // redirected to it.
      n->next = last->next;
      n->prev = last;
      last->next = n;
    }
    last = n;
    ++count;
  }

  // A non-empty list keeps its last node; just the ring link and the old first node's prev change.
  void prepend(const T& v) {
    Node* n = new Node{nullptr, nullptr, v};
    if (!last) {
      n->next = n;
      last = n;
    } else {
      Node* first = last->next;
      n->next = first;
      first->prev = n;
      last->next = n;
    }
    ++count;
  }

  // The node must belong to this list. On an empty list a null node equals first_node(), so the
  // value is simply prepended. The first node needs this separate path because its prev is null.
  void insert_before(const T& v, Node* node) {
    if (node == first_node()) {
      prepend(v);
      return;
    }
    Node* n = new Node{node->prev, node, v};
    node->prev->next = n;
    node->prev = n;
    ++count;
  }

  void insert(std::int32_t i, const T& v) {
    if (i >= count) {
      append(v);
    } else if (i <= 0) {
      prepend(v);
    } else {
      // The index is now from 1 to count - 1, so node_at finds a node. Inserting 5 at 3 into
      // 7,8,1,2,3,9 puts it before the 2.
      insert_before(v, node_at(i));
    }
  }

  void append_all(const List& other) { append_copies(other); }

  void prepend_all(const List& other) {
    if (!other.last) return;
    // Walks backwards so that the order survives: prepending 1,2 to 3 first gives 2,3 and then
    // 1,2,3.
    for (Node* n = other.last;; n = n->prev) {
      prepend(n->value);
      if (!n->prev) break;
    }
  }

  // The list must not be empty, as last is dereferenced without a test.
  void remove_first() {
    Node* first = last->next;
    if (first == last) {
      last = nullptr;
    } else {
      Node* second = first->next;
      last->next = second;
      second->prev = nullptr;
    }
    delete first;
    --count;
  }

  // Needs a non-empty list as well. The new last node inherits the link to the first one, which
  // keeps the ring closed.
  void remove_last() {
    Node* old = last;
    if (old->next == old) {
      last = nullptr;
    } else {
      last = old->prev;
      last->next = old->next;
    }
    delete old;
    --count;
  }

  void remove(std::int32_t i);

  void clear() {
    while (last) remove_last();
  }

  // The pointer refers to the value inside its node, so it stays valid while other nodes come and
  // go, until that node itself is removed.
  T* at(std::int32_t i) const {
    Node* n = node_at(i);
    return n ? &n->value : nullptr;
  }

  // Members for element types with equality.
  void remove_value(const T& v, bool all);

  T* find(const T& v) const {
    std::int32_t i = 0;
    // The count ends the walk, since the ring never reaches null; the null test covers the empty
    // list.
    for (Node* n = first_node(); n && i < count; n = n->next, ++i)
      if (n->value == v) return &n->value;
    return nullptr;
  }

  std::int32_t index_of(const T& v) const {
    std::int32_t i = 0;
    for (Node* n = first_node(); n && i < count; n = n->next, ++i)
      if (n->value == v) return i;
    return -1;
  }

  bool operator==(const List& other) const {
    // Equal counts let both rings be walked in step without either one wrapping round.
    if (count != other.count) return false;
    Node* a = first_node();
    Node* b = other.first_node();
    for (std::int32_t i = 0; i < count; ++i, a = a->next, b = b->next)
      if (!(a->value == b->value)) return false;
    return true;
  }

  // "( " values separated by "," with " " after the last one, then ")".
  void print(std::ostream& os) const {
    os << "( ";
    // Raised while the values are written, so an element printed inside this list sees a greater
    // depth.
    ++print_depth;
    std::int32_t i = 0;
    for (Node* n = first_node(); n && i < count; n = n->next, ++i) {
      write_value(os, n->value);
      os << (n == last ? " " : ",");
    }
    --print_depth;
    os << ")";
  }

 private:
  static void write_value(std::ostream& os, const T& v) {
    // Chosen at compile time: a type with a print member uses it, any other needs a stream
    // operator.
    if constexpr (requires { v.print(os); })
      v.print(os);
    else
      os << v;
  }

  void append_copies(const List& other) {
    std::int32_t i = 0;
    for (Node* n = other.first_node(); n && i < other.count; n = n->next, ++i) append(n->value);
  }

  // Walks from the front, so the cost grows with i.
  Node* node_at(std::int32_t i) const {
    if (i < 0 || i >= count) return nullptr;
    Node* n = first_node();
    while (i-- > 0) n = n->next;
    return n;
  }
};

template <class T>
std::ostream& operator<<(std::ostream& os, const List<T>& l) {
  l.print(os);
  return os;
}

// Points into a list without owning anything. If its node is removed by other means than remove()
// here, it must be repositioned before further use.
template <class T>
class ListIter {
 public:
  using Node = typename List<T>::Node;

  List<T>* list = nullptr;
  Node* node = nullptr;

  ListIter() = default;
  explicit ListIter(List<T>& l) : list(&l) {}

  // The value the iterator stands on, or null.
  T* value() const { return node ? &node->value : nullptr; }

  T* first() {
    node = list->first_node();
    return value();
  }
  T* last() {
    node = list->last;
    return value();
  }
  T* next() {
    // The ring would lead from the last node back to the first; turning that step into null is
    // what ends a loop over the list.
    if (node) node = node == list->last ? nullptr : node->next;
    return value();
  }
  T* prev() {
    if (node) node = node->prev;
    return value();
  }

  void insert_before(const T& v) { list->insert_before(v, node); }

  // Removes the current node. Afterwards the iterator stands on the new first node
  // (first removed), the new last node (last removed) or the node before.
  void remove() {
    // Doing nothing on null lets List::remove pass an index beyond the end without changing the
    // list.
    if (!node) return;
    if (node == list->first_node()) {
      list->remove_first();
      first();
    } else if (node == list->last) {
      list->remove_last();
      last();
    } else {
      Node* gone = node;
      gone->next->prev = gone->prev;
      gone->prev->next = gone->next;
      // Standing on the node before means that next() reaches the successor of the removed node,
      // so none is skipped.
      node = gone->prev;
      delete gone;
      --list->count;
    }
  }
};

// An index of 0 or less removes the first node, because no step is taken; one at or past count
// runs off the end and removes nothing.
template <class T>
void List<T>::remove(std::int32_t i) {
  ListIter<T> it(*this);
  it.first();
  for (std::int32_t steps = 0; steps < i && it.node; ++steps) it.next();
  it.remove();
}

// After a removal the loop may test an earlier node again; that node did not match before, so it
// just steps on. From 2,1,2,2,5,2 with all set, 1,5 remains.
template <class T>
void List<T>::remove_value(const T& v, bool all) {
  ListIter<T> it(*this);
  it.first();
  while (it.node) {
    if (it.node->value == v) {
      it.remove();
      if (!all) return;
    } else {
      it.next();
    }
  }
}
