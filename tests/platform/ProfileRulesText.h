#pragma once
// A profile file that shows the look-up rules of the profile functions:
// names in any case and with blanks around them, the first of a key or a
// section winning, quotes, empty values, lines without '=' and comments.
inline constexpr char kProfileRulesText[] = "; comment=1\r\n"
                                            "[camera1]\r\n"
                                            " Type = 5 \r\n"
                                            "type=6\r\n"
                                            "Quoted=\"a b\"\r\n"
                                            "Single='x'\r\n"
                                            "Half=\"a\r\n"
                                            "Empty=\r\n"
                                            "NoEquals\r\n"
                                            ";Hidden=3\r\n"
                                            "[ Camera1 ]\r\n"
                                            "Device=9\r\n"
                                            "[Other]\r\n"
                                            "Long=abcdefghij\r\n";
