#pragma once
// The record a list hands to one of its rows; rows cast it to the record type they show.

class ListDataBase {
public:
    virtual ~ListDataBase() = default;
    virtual void dosomething() {}
};
