"use strict";

// Survivors of one unit type on one side; the program reports every type of both sides, also
// those the attacker's column does not list, so an unknown code is simply ignored.
function showRez(code, value) {
    const cell = document.getElementById("rez_" + code);
    if (!cell) return;
    cell.textContent = String(value);
    const input = document.getElementById(code);
    const before = input ? integerOf(input.value) : 0;
    cell.classList.toggle("lost", String(value) !== String(before));
}

// Values go out as plain decimal integers; anything else is sent as 0, as the program reads it.
// The form does not validate itself: a battle link may bring negative values, and the min and
// step of the fields are there for the spin buttons, not to hold a battle back.
function integerOf(text) {
    const trimmed = String(text).trim();
    if (!/^[+-]?\d+$/.test(trimmed)) return 0;
    return Math.max(-2147483648, Math.min(2147483647, parseInt(trimmed, 10)));
}

(function () {
    const form = document.getElementById("simform");
    const keyed = () => Array.from(form.querySelectorAll("input[data-key]"));

    form.addEventListener("submit", function (event) {
        event.preventDefault();
        // "qqq=1" keeps every key after an "&": the program never reads the first item.
        const parts = ["qqq=1", "sim=1"];
        for (const input of keyed()) parts.push(input.name + "=" + integerOf(input.value));
        location.href = location.pathname + "?" + parts.join("&");
    });

    document.getElementById("clear").addEventListener("click", function () {
        for (const input of keyed()) input.value = "0";
        for (const cell of document.querySelectorAll("td.rez")) {
            cell.textContent = "—";
            cell.classList.remove("lost");
        }
    });

    // Typing a number selects the whole field first, so a 0 is never left in front of it.
    for (const input of keyed()) input.addEventListener("focus", () => input.select());
})();
