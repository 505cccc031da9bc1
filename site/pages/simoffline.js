"use strict";

// What a result cell shows before any battle, and again after «Очистить».
const NO_RESULT = "—";

// A figure as the page shows it: the digits of its whole part in groups of three, joined by a
// no-break space so that a figure never breaks across lines. The program writes plain numbers;
// anything that is not a number is shown as it came.
function groupedFigure(text) {
    const plain = String(text).replace(/\s/g, "");
    const parts = /^([+-]?)(\d+)([.,]\d+)?$/.exec(plain);
    if (!parts) return String(text);
    return parts[1] + parts[2].replace(/\B(?=(\d{3})+$)/g, "\u00a0") + (parts[3] || "");
}

// A result cell stops being stale once the program has written it again.
function markFresh(cell) {
    cell.classList.remove("stale");
    const note = document.getElementById("stale");
    if (note) note.hidden = !document.querySelector("td.stale");
}

// Survivors of one unit type on one side; the program reports every type of both sides, also
// those the attacker's column does not list, so an unknown code is simply ignored.
function showRez(code, value) {
    const cell = document.getElementById("rez_" + code);
    if (!cell) return;
    cell.textContent = groupedFigure(value);
    const input = document.getElementById(code);
    const before = input ? integerOf(input.value) : 0;
    cell.classList.toggle("lost", String(value) !== String(before));
    markFresh(cell);
}

// Values go out as plain decimal integers; an empty field is sent as 0, as the program reads it.
// The min and step of the fields are there for the spin buttons, not to hold a battle back: a
// battle link may bring negative values, and the program says why it does not fight them.
function integerOf(text) {
    const trimmed = String(text).trim();
    if (!/^[+-]?\d+$/.test(trimmed)) return 0;
    return Math.max(-2147483648, Math.min(2147483647, parseInt(trimmed, 10)));
}

// A field that shows a fraction ("2.5"), an exponent ("1e3") or a text the browser cannot read as
// a number ("1e", "-") would be fought as 0 while the player reads something else in it, so the
// battle waits until it holds a whole number; an empty field counts as 0, as it looks.
function holdsWholeNumber(input) {
    if (input.validity && input.validity.badInput) return false;
    const trimmed = String(input.value).trim();
    return trimmed === "" || /^[+-]?\d+$/.test(trimmed);
}

(function () {
    const form = document.getElementById("simform");
    const keyed = () => Array.from(form.querySelectorAll("input[data-key]"));
    const figures = Array.from(document.querySelectorAll(".results td[id]"));
    const resultCells = () => figures.concat(Array.from(document.querySelectorAll("td.rez")));
    const note = document.getElementById("stale");
    const invalidNote = document.getElementById("invalid");

    // A field marked for holding no whole number; the note under the buttons says what to do.
    function setMarked(input, marked) {
        input.classList.toggle("bad", marked);
        if (marked) input.setAttribute("aria-invalid", "true");
        else input.removeAttribute("aria-invalid");
        input.title = marked ? "Здесь должно быть целое число" : "";
        invalidNote.hidden = !form.querySelector("input.bad");
    }

    // Results that no longer belong to the inputs beside them stay visible, greyed, until the
    // program writes new ones; a battle it turns down leaves them that way.
    function markStale() {
        let any = false;
        for (const cell of resultCells()) {
            if (cell.textContent === NO_RESULT) continue;
            cell.classList.add("stale");
            any = true;
        }
        if (any) note.hidden = false;
    }

    // The program sets the figures' markup directly; each new figure is grouped and fresh.
    const observer = new MutationObserver(function (records) {
        const written = new Set(records.map(function (record) {
            const node = record.target;
            const element = node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
            return element ? element.closest("td") : null;
        }));
        for (const cell of written) {
            if (!cell) continue;
            const shown = groupedFigure(cell.textContent);
            if (cell.textContent !== shown) cell.textContent = shown;
            if (cell.textContent !== NO_RESULT) markFresh(cell);
        }
        observer.takeRecords();
    });
    for (const cell of figures)
        observer.observe(cell, {childList: true, characterData: true, subtree: true});

    form.addEventListener("input", markStale);
    form.addEventListener("change", markStale);
    // While the player types, a mark only goes ("-" on the way to "-5" is no mistake); a field
    // left with no whole number in it is marked.
    form.addEventListener("input", function (event) {
        const input = event.target;
        if (input.matches("input[data-key].bad") && holdsWholeNumber(input)) setMarked(input, false);
    });
    form.addEventListener("change", function (event) {
        const input = event.target;
        if (input.matches("input[data-key]")) setMarked(input, !holdsWholeNumber(input));
    });

    form.addEventListener("submit", function (event) {
        event.preventDefault();
        const wrong = keyed().filter((input) => !holdsWholeNumber(input));
        for (const input of keyed()) setMarked(input, wrong.includes(input));
        if (wrong.length > 0) {
            wrong[0].focus();
            return;
        }
        markStale();
        // "qqq=1" keeps every key after an "&": the program never reads the first item.
        const parts = ["qqq=1", "sim=1"];
        for (const input of keyed()) parts.push(input.name + "=" + integerOf(input.value));
        location.href = location.pathname + "?" + parts.join("&");
    });

    document.getElementById("clear").addEventListener("click", function () {
        for (const input of keyed()) {
            input.value = "0";
            setMarked(input, false);
        }
        for (const cell of resultCells()) {
            cell.textContent = NO_RESULT;
            cell.classList.remove("lost", "stale");
        }
        observer.takeRecords();
        note.hidden = true;
    });

    // Typing a number selects the whole field first, so a 0 is never left in front of it.
    for (const input of keyed()) input.addEventListener("focus", () => input.select());
})();
